#include "assets/Assets.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "platform/QtDesktop.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tinselpick"));
    loadAssets();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/tinselpick.svg")));
    QtDesktop desktop;
    Desktop::install(&desktop);
    Form1::scriptFamily(); // load the bundled script font now, not on the first pick

    Form2 window;
    window.Form_Load();
    window.show();
    return app.exec();
}
