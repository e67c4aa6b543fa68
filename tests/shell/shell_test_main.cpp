// main() of the shell's tests: the program's own application object, whose
// start-up and shutdown each test runs.
#include "app/zelmora_app.h"
#include "support/gui_test_main.h"

int main(int argc, char** argv)
{
    return RunGuiTests<CZelmoraApp>(argc, argv);
}
