#pragma once
// The IPTC texts kept from record 2 of a photo's Photoshop block. Plain data.

#include <QString>
#include <QStringList>

typedef struct _IptcData IptcData; // libiptcdata's parsed block

struct IptcRecord
{
    QString m_strObjectName;            // 2:5
    QString m_strUrgency;               // 2:10
    QString m_strCategory;              // 2:15
    QString m_strSupplementalCategory;  // 2:20
    QString m_strSpecialInstructions;   // 2:40
    QString m_strDateCreated;           // 2:55
    QString m_strByline;                // 2:80
    QString m_strBylineTitle;           // 2:85
    QString m_strCity;                  // 2:90
    QString m_strProvinceState;         // 2:95
    QString m_strCountryName;           // 2:101
    QString m_strTransmissionReference; // 2:103
    QString m_strHeadline;              // 2:105
    QString m_strCredit;                // 2:110
    QString m_strSource;                // 2:115
    QString m_strRightsNotice;          // 2:116
    QString m_strCaption;               // 2:120
    QString m_strWriterEditor;          // 2:122
    QStringList m_arrKeywords;          // 2:25, one entry per dataset in file order
    IptcData* m_pIptcData = nullptr;    // the library's block while a read runs, else null
};
