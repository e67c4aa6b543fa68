/*
 * Builds the application object and returns Run's result as exit status.
 */
#include "app/zelmora_app.h"

int main(int argc, char** argv)
{
    CZelmoraApp app(argc, argv);
    return app.Run();
}
