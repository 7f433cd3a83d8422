// Lumarch: backs up photos and videos to optical discs. The program takes no command line.

#include "CLumarchApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumarch"));
    CLumarchApp theApp;
    return theApp.Run();
}
