#pragma once
// The children list of a folder: a NodeList that owns its nodes. A node removed from it is
// deleted when no other list holds it any more.

#include "NodeList.h"

class CFileNode;

class CFileNodeList : public NodeList<CFileNode>
{
public:
    CFileNodeList();
    ~CFileNodeList() override;

    // Takes out every node (each loses one membership) and deletes those no list holds.
    void RemoveAll() override;
};
