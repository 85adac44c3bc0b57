#pragma once

#include <httplib.h>

#include <QByteArray>

// Answers with body as a representation caches can hold: a strong ETag of the bytes as they go
// out (the library compresses text for a client that accepts it, so each content coding has a
// tag of its own and "Vary: Accept-Encoding"), 304 without a body when If-None-Match names it.
// A shared answer is "public, max-age=maxAgeSeconds"; a personal one is "private, no-cache": no
// shared cache keeps it, and a private one asks again before using it.
enum class Audience { Shared, Personal };
void ReplyCacheable(const httplib::Request& request, httplib::Response& response,
                    const QByteArray& body, const char* type, Audience audience, int maxAgeSeconds);
