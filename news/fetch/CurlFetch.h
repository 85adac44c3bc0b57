#pragma once

#include "news/fetch/FetchMessage.h"

// Runs the request's GET with libcurl and says how it ended: redirects to http or https followed
// up to five times, gzip and deflate decoded here, the decoded body kept whole up to the client's
// limit, the trust of https from the system's certificates and the request's own.
FetchResult CurlFetch(const FetchRequest& request);
