#pragma once
// The folder chooser of Restore: Qt's own folder dialog, in which a folder typed that does not
// exist yet is made there once the user agrees, instead of being refused.

#include <QFileDialog>

class CRestoreFolderDlg : public QFileDialog
{
    Q_OBJECT

public:
    CRestoreFolderDlg(const QString& strStart, QWidget* pParent);

    // Runs the chooser: the chosen folder, or empty when the user cancelled.
    static QString Choose(const QString& strStart, QWidget* pParent);

    void accept() override;
};
