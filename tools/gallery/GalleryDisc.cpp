#include "GalleryDisc.h"

#include "disc/CDiscCapBar.h"
#include "disc/CFileConflictDlg.h"
#include "disc/CInsertDisc.h"
#include "media/CFileNode.h"
#include "os/FindData.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace
{

// Two photos of the same name in a folder of the gallery's own, and their compilation entries.
struct ConflictFiles
{
    ConflictFiles()
    {
        const QString strFolder = QDir::temp().filePath(QStringLiteral("lumarch-gallery"));
        QDir().mkpath(strFolder + QStringLiteral("/Camera"));
        QDir().mkpath(strFolder + QStringLiteral("/Holiday"));
        pRoot->m_strName = QStringLiteral("\\");
        pRoot->m_dwAttributes = 0x91;
        pRoot->GetFolder(true);
        pNew = Make(strFolder + QStringLiteral("/Camera/IMG_0042.jpg"), QColor(70, 130, 180), 1600);
        pOld = Make(strFolder + QStringLiteral("/Holiday/IMG_0042.jpg"), QColor(200, 120, 60), 900);
    }
    std::unique_ptr<CFileNode> Make(const QString& strPath, const QColor& colour, int nWidth)
    {
        QImage img(nWidth, nWidth * 3 / 4, QImage::Format_RGB32);
        QPainter dc(&img);
        QLinearGradient gradient(0, 0, nWidth, nWidth * 3 / 4);
        gradient.setColorAt(0, colour.lighter(160));
        gradient.setColorAt(1, colour.darker(140));
        dc.fillRect(img.rect(), gradient);
        dc.end();
        img.save(strPath, "JPG", 85);
        os::FindData fd;
        os::GetFindData(strPath, fd);
        return std::make_unique<CFileNode>(1, fd, 0, strPath, pRoot.get(), 2, false);
    }

    std::unique_ptr<CFileNode> pRoot = std::make_unique<CFileNode>(0);
    std::unique_ptr<CFileNode> pNew;
    std::unique_ptr<CFileNode> pOld;
};

ConflictFiles& Files()
{
    static ConflictFiles files;
    return files;
}

} // namespace

std::unique_ptr<QWidget> GalleryConflict(int nMode)
{
    ConflictFiles& files = Files();
    return std::make_unique<CFileConflictDlg>(
        nullptr, files.pNew.get(), nMode == CONFLICT_MODE_NAME ? files.pOld.get() : nullptr, nMode,
        true, QStringLiteral("dvd1"));
}

std::unique_ptr<QWidget> GalleryInsertDisc(int nMode)
{
    // No writer: the poll finds no disc and the dialog stays.
    return std::make_unique<CInsertDisc>(-1, nMode);
}

std::unique_ptr<QWidget> GalleryCapBar(int nPercent)
{
    auto pOwner = std::make_unique<QWidget>();
    pOwner->setStyleSheet(QStringLiteral("background: rgb(229, 229, 229)"));
    pOwner->resize(460, 40);
    auto* pBar = new CDiscCapBar(pOwner.get());
    pBar->setGeometry(12, 12, 320, 16);
    auto* pText = new QLabel(pOwner.get());
    pText->setGeometry(340, 8, 110, 24);
    pBar->SetTextControl(pText);
    CAPACITY_MB mb;
    mb.nUsed = nPercent > 0 ? mb.nTotal * std::min(nPercent, 100) / 300 : 0;
    mb.nNew = mb.nTotal * nPercent / 100 - mb.nUsed;
    pBar->SetFigures(mb);
    return pOwner;
}
