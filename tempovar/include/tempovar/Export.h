#pragma once

#include <QtCore/qglobal.h>

#if defined(tempovar_EXPORTS)
#define TEMPOVAR_EXPORT Q_DECL_EXPORT
#else
#define TEMPOVAR_EXPORT Q_DECL_IMPORT
#endif
