#include "app/modMain.h"

int main(int argc, char** argv)
{
    ZarvaneApplication app(argc, argv);
    return RunProgram(app);
}
