// Writes discs into the library named on the command line, one change after another, and
// prints each disc's id once its change is committed, until it is killed.

#include "CLibraryDatabase.h"
#include "LibraryFixture.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    CLibraryDatabase db(QString::fromLocal8Bit(argv[1]));
    if (db.Open() != LibraryState::Ready)
        return 1;
    for (int nDisc = 0;; ++nDisc)
    {
        std::vector<LIB_FILE> files;
        for (int i = 0; i < 200; ++i)
            files.push_back(
                TestFile(QStringLiteral("/%1/%2.jpg").arg(nDisc).arg(i), nDisc * 1000 + i));
        const QString strId =
            db.RecordDisc(TestDisc(QStringLiteral("disc-%1").arg(nDisc), "D", files));
        if (strId.isEmpty())
            return 1;
        std::printf("%s\n", qPrintable(strId));
        std::fflush(stdout);
    }
}
