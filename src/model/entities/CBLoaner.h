#pragma once

#include "model/entities/CBPerson.h"

namespace cv
{
class XmlNode;
}

namespace cv::model
{

// A person items are lent to, with an e-mail and a postal address.
class CBLoaner : public CBPerson
{
    CV_REFLECTABLE
public:
    static QStringList editLookupKeys();
    static QStringList editLookupColumns();

    const QString& Email() const { return m_email; }
    const QString& Address() const { return m_address; }
    void setEmail(const QString& text);
    void setAddress(const QString& text);

    // Every loan to the person, returned ones included.
    qint64 used() const override;
    // Takes the e-mail and the postal address from a loan's "loanedto" element (the last "email"
    // and "address" children); absent children leave the fields as they are.
    void parseLoaner(const XmlNode& element);

protected:
    QString xmlContent() const override;

private:
    QString m_email;
    QString m_address;
    ObjectSet m_loan;
};

} // namespace cv::model
