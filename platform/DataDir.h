#pragma once

#include <QString>

// The folder of the data that ships with the program (help book, icons, ...). An installed
// program finds it at <exe>/../share/zarvane; the build tree links the same place to the
// source tree's resources/. ZARVANE_DATA_DIR overrides both, for tests.
QString DataDir();
