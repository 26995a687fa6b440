// QCCryptoGroup_AppParent: the base of a group of an application's library
// (as opposed to a document's); its archive form is the group's.
#pragma once

#include "CryptoGroup.h"

class QCCryptoGroup_AppParent : public QCCryptoGroup
{
    DECLARE_DYNAMIC(QCCryptoGroup_AppParent)
public:
    QCCryptoGroup_AppParent() = default;
    ~QCCryptoGroup_AppParent() override;
};
