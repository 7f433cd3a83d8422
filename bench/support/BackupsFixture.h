#pragma once
// The backups benchmarks' collection: a library of 100,000 photos on 40 discs and a folder of
// 20,000 photos, 15,000 of them on some disc. Sizes repeat every 7,000 photos, so every photo of
// the folder has its key made before it is matched.

#include <QByteArray>
#include <QString>
#include <QStringList>

constexpr int kBackupDiscs = 40;
constexpr int kBackupPhotosPerDisc = 2500;
constexpr int kBackupFolderOnDisc = 15000;
constexpr int kBackupFolderNew = 5000;

// The bytes of photo n: 700 to 7,699 bytes of its number repeated.
QByteArray BackupContent(int n);
// The library at strPath: kBackupDiscs discs of kBackupPhotosPerDisc photos each, with their
// sizes and MD5s. False when it cannot be made.
bool MakeBackupLibrary(const QString& strPath);
// The folder's photos, their paths into *pPaths (may be null) in order. False on a failed write.
bool MakeBackupFolder(const QString& strFolder, QStringList* pPaths = nullptr);
