#pragma once
// Where compilation entries and local files stand relative to the writer: the destination path
// text, entries read from the disc in the writer, files on the writer's own drive, and which
// media events concern the writer. The writer's drive letter is its drive name here ("sr0", or
// an emulated writer's name): "X:\\" becomes "NAME:/".

#include "BurnOrder.h"
#include "os/DeviceEvents.h"
#include "os/WinTypes.h"

#include <QString>

class CFileNode;

// For a folder entry of the compilation "NAME:" and the folder's path in the compilation with
// long names ("NAME:/" for the root, "NAME:/A/B" below it); empty for a file.
QString DestPathText(const QString& strDrive, CFileNode* pFolder);

// The entry's source path is not empty and begins with the writer's "NAME:", ignoring case.
bool IsFromCurrentDisc(const QString& strDrive, const CFileNode& entry);

// The path is on the writer's own drive: an entry of its disc ("NAME:/..."), or a file under a
// mount point of the writer's device node strDevice (empty: none).
bool IsOnWriterDrive(const QString& strPath, const QString& strDrive, const QString& strDevice);

// A WM_DEVICECHANGE (wParam, lParam) the main window acts on: an arrival or a completed removal,
// a volume record with the media flag for exactly the writer's drive, and no burn being prepared
// or running (BURN_RUNNING).
bool IsWriterMediaEvent(WPARAM wParam, LPARAM lParam, const QString& strDrive, int nBurnState);
