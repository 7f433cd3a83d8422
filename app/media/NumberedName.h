#pragma once
// The name a second item of the same name gets: "a(1).jpg", "a(2).jpg", ... ("name(n)" without
// an extension).

#include <QString>

QString NumberedName(const QString& strName, int n);
