// main() of the GUI test programs that need a plain QApplication.
#include <QApplication>

#include "support/gui_test_main.h"

int main(int argc, char** argv)
{
    return RunGuiTests<QApplication>(argc, argv);
}
