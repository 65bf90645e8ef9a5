#include "Assets.h"

#include <QtCore/qglobal.h>

void loadAssets()
{
    // The resources sit in a static library; naming them here keeps the linker from dropping them.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(assets);
        return true;
    }();
    Q_UNUSED(loaded);
}
