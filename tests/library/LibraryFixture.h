#pragma once
// Discs and files for the library's tests: made from small numbers, so that a test says which
// content and which date it means.

#include "LibraryTypes.h"

#include <QString>

#include <vector>

// A content key made from n: the same n, the same content.
QString TestKey(int n);
// A UTC time on day nDay after 1 January 2020, at noon.
QDateTime TestDay(int nDay);
// A file of content n (size 1000 + n) at strPath, captured on day n.
LIB_FILE TestFile(const QString& strPath, int n, int nSession = 1);
// A search by name part and capture dates.
LIB_SEARCH TestSearch(const QString& strName, const QDateTime& from = {}, const QDateTime& to = {},
                      int nLimit = 500);
// A disc with one session per distinct session number of its files.
LIB_DISC_CONTENT TestDisc(const QString& strId, const QString& strLabel,
                          std::vector<LIB_FILE> files);
