#pragma once

#include "model/proxies/CBProxyItem.h"

namespace cv::model
{

class CBCharacterPerson;

// One character across the edited comics: the proxy of their appearance records. Its name fields,
// alias and article edit the character itself; the character text and rank it mirrors are
// written to every managed record while it is prepared.
class CBComicProxyCharacter : public CBProxyItem
{
    CV_REFLECTABLE
public:
    CBComicProxyCharacter();

    QStringList compareKeys() const override { return {QStringLiteral("CharacterPerson")}; }
    QStringList linkedKeys() const override;
    QString itemClass() const override { return QStringLiteral("CBCharacter"); }
    CBPerson* Person() const override;

    QString Alias() const;
    void setAlias(const QString& text);
    QString The() const;
    void setThe(const QString& text);

    const QString& characterPersonString() const { return m_characterPersonString; }
    void setCharacterPersonString(const QString& text);
    qint64 Rank() const { return m_rank; }
    void setRank(qint64 rank);

private:
    CBCharacterPerson* character() const;

    QString m_characterPersonString;
    qint64 m_rank = 0;
};

} // namespace cv::model
