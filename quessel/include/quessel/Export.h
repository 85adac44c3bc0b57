#pragma once

#include <QtCore/qglobal.h>

#if defined(quessel_EXPORTS)
#define QUESSEL_EXPORT Q_DECL_EXPORT
#else
#define QUESSEL_EXPORT Q_DECL_IMPORT
#endif
