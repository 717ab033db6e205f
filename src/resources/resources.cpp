/*
 * Registers the compiled-in resources once; later calls reuse the initialised static.
 */
#include "resources/resources.h"

#include <QtGlobal>

void InitResources()
{
    static const bool Registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(Registered);
}
