// revivaruvivodi: the program's window.
#include <QApplication>

#include "app/CConverterApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Revivaruvivodi Converter"));
    QApplication::setQuitOnLastWindowClosed(true);
    reviv::CConverterApp converter(app);
    return converter.InitInstance();
}
