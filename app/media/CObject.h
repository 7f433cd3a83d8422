#pragma once
// The class library's root object, reduced to what the file node tree needs. Its virtual slots
// come in the library's order (GetRuntimeClass, destructor, Serialize, AssertValid, Dump):
// the disc library is built against classes derived from it and calls through these slots.

#include "os/WinTypes.h"

class CArchive;
class QDebug;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF: not serializable through the class registry
    const CRuntimeClass* m_pBaseClass;
};

class CObject
{
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(QDebug& dc) const;

    static const CRuntimeClass classCObject;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};
