#pragma once
// Flattens a compilation subtree into a node list, for the code that walks every entry of it.

#include "NodeList.h"

class CFileNode;

// Appends pNode, then its file children in list order, then each folder child the same way
// (depth first), to list; every append counts one membership. A null node appends nothing.
void CollectFiles(CFileNode* pNode, NodeList<CFileNode>& list);
