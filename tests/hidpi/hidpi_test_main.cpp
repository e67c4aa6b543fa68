// main() of the tests at a device pixel ratio of 2: the scale is set before
// the application object exists, as a user's environment sets it.
#include <stdlib.h>

#include "app/zelmora_app.h"
#include "support/gui_test_main.h"

int main(int argc, char** argv)
{
    ::setenv("QT_SCALE_FACTOR", "2", 1);
    return RunGuiTests<CZelmoraApp>(argc, argv);
}
