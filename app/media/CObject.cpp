/*
 * Supplies the root class's defaults: its runtime class record, empty Serialize and AssertValid,
 * and a Dump that prints the class name and the object's address.
 */
#include "CObject.h"

#include <QDebug>

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                             nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

CObject::~CObject() = default;

void CObject::Serialize(CArchive& /*ar*/) {}

void CObject::AssertValid() const {}

void CObject::Dump(QDebug& dc) const
{
    dc << "a" << GetRuntimeClass()->m_lpszClassName << "at" << static_cast<const void*>(this);
}
