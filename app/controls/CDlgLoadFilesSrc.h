#pragma once
// The loading window of the source pane.

#include "CDlgLoadFiles.h"

class CDlgLoadFilesSrc : public CDlgLoadFiles
{
public:
    explicit CDlgLoadFilesSrc(QWidget* pPane, QWidget* pParent = nullptr);
};
