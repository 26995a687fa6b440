/*
 * Gives each newly built object a random identity and a label. Copy construction carries the
 * identity over, while assignment takes the label alone and keeps the target's identity.
 */
#include "Common/CryptoObject.h"

IMPLEMENT_DYNAMIC(QCCryptoObject, CObject)

QCCryptoObject::QCCryptoObject() : m_id(QCCryptoID::Create()) {}

QCCryptoObject::QCCryptoObject(const QCCryptoObject& other)
    : CObject(), Kernel::CRefCount(), m_id(other.m_id), m_label(other.m_label)
{
}

QCCryptoObject& QCCryptoObject::operator=(const QCCryptoObject& other)
{
    m_label = other.m_label;
    return *this;
}

QCCryptoObject::~QCCryptoObject() = default;
