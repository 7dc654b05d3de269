// revivaruvivodi: the program's window.
#include <QApplication>

#include <csignal>

#include "app/CConverterApp.h"
#include "audio/DecoderMessages.h"

int main(int argc, char** argv) {
    // A sound or MIDI server that goes away must not end the program: its
    // client libraries write to sockets the server has closed.
    std::signal(SIGPIPE, SIG_IGN);
    // A damaged file's decoder reports come back to its conversion, which
    // then fails, instead of going to the terminal.
    reviv::DecoderMessages::captureStandardError();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Revivaruvivodi Converter"));
    QApplication::setQuitOnLastWindowClosed(true);
    reviv::CConverterApp converter(app);
    return converter.InitInstance();
}
