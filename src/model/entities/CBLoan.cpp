/*
 * Ties a loaned item to a loaner and derives the texts, states and XML shown for the loan. Two
 * relations lead to the item: "CollectibleLast" while the loan is the current one, and
 * "CollectibleHistory" for good; returnLoan clears only the first. The loaner is held both as a
 * relation and as the transient text m_loanerString, which loadTransients fills from the relation
 * and loanDescription reads. Anything that sets the relation directly must therefore run
 * loadTransients afterwards, as didDuplicateFrom does.
 */
#include "model/entities/CBLoan.h"

#include "foundation/EscapedStrings.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBLoaner.h"

namespace cv::model
{

const ClassInfo& CBLoan::staticClassInfo()
{
    // The relation and transient names registered here are looked up again as strings by
    // propertyNamed and keyPathsNeedsObserving, so a rename has to be made in those places too.
    // The lists after the derived properties name the properties their values depend on.
    static const auto info =
        ClassBuilder<CBLoan>(QStringLiteral("CBLoan"), QStringLiteral("Loan"),
                             &CBItem::staticClassInfo())
            .table(QStringLiteral("loan"))
            .attr(QStringLiteral("LoanDate"), &CBLoan::m_loanDate)
            .attr(QStringLiteral("DueDate"), &CBLoan::m_dueDate)
            .attr(QStringLiteral("ReturnDate"), &CBLoan::m_returnDate)
            .attr(QStringLiteral("Note"), &CBLoan::m_note)
            .attr(QStringLiteral("Title"), &CBLoan::m_title)
            .toOne(QStringLiteral("CollectibleLast"), &CBLoan::m_collectibleLast,
                   QStringLiteral("Collectible"), QStringLiteral("LastLoan"))
            .toOne(QStringLiteral("CollectibleHistory"), &CBLoan::m_collectibleHistory,
                   QStringLiteral("Collectible"), QStringLiteral("LoanHistory"))
            .foreignKey(QStringLiteral("comic_id"))
            .toOne(QStringLiteral("Loaner"), &CBLoan::m_loaner, QStringLiteral("Loaner"),
                   QStringLiteral("Loan"))
            .foreignKey(QStringLiteral("loaner_id"))
            .alias(QStringLiteral("ComicLast"), QStringLiteral("CollectibleLast"))
            .alias(QStringLiteral("ComicHistory"), QStringLiteral("CollectibleHistory"))
            .transient(QStringLiteral("loanerString"), &CBLoan::m_loanerString)
            .derived(QStringLiteral("isReturned"), &CBLoan::isReturned,
                     {QStringLiteral("ReturnDate")})
            .derived(QStringLiteral("isOverdue"), &CBLoan::isOverdue, {QStringLiteral("DueDate")})
            .derived(QStringLiteral("collectibleBarcode"), &CBLoan::collectibleBarcode)
            .derived(QStringLiteral("loanDescription"), &CBLoan::loanDescription,
                     {QStringLiteral("loanerString")})
            .derived(QStringLiteral("loanDateString"), &CBLoan::loanDateString,
                     {QStringLiteral("LoanDate")})
            .derived(QStringLiteral("dueDateString"), &CBLoan::dueDateString,
                     {QStringLiteral("DueDate")})
            .derived(QStringLiteral("returnDateString"), &CBLoan::returnDateString,
                     {QStringLiteral("ReturnDate")})
            .derived(QStringLiteral("loanDateSortString"), &CBLoan::loanDateSortString,
                     {QStringLiteral("LoanDate")})
            .derived(QStringLiteral("dueDateSortString"), &CBLoan::dueDateSortString,
                     {QStringLiteral("DueDate")})
            .derived(QStringLiteral("returnDateSortString"), &CBLoan::returnDateSortString,
                     {QStringLiteral("ReturnDate")})
            .op(QStringLiteral("returnLoan"), &CBLoan::returnLoan)
            .op(QStringLiteral("toXML:"), &CBLoan::toXML)
            .build();
    return *info;
}

CBLoaner* CBLoan::Loaner() const
{
    // The result is null without a loaner and also when the related object is of another class, so
    // callers test it before use.
    return dynamic_cast<CBLoaner*>(toOne(*propertyNamed(u"Loaner")));
}

void CBLoan::setLoanDate(const QDateTime& date)
{
    assign(&CBLoan::m_loanDate, date);
}

void CBLoan::setDueDate(const QDateTime& date)
{
    assign(&CBLoan::m_dueDate, date);
}

void CBLoan::setReturnDate(const QDateTime& date)
{
    assign(&CBLoan::m_returnDate, date);
}

void CBLoan::setLoanerString(const QString& text)
{
    // Only the text is assigned; this method neither looks up nor changes the Loaner relation.
    assign(&CBLoan::m_loanerString, text);
}

bool CBLoan::isReturned() const
{
    // Any valid return date counts, without comparison to the present time.
    return ReturnDate().isValid();
}

bool CBLoan::isOverdue() const
{
    const ModelEnvironment* env = environment();
    // The environment's clock takes precedence, so that all time-dependent results follow one
    // source; the system clock in UTC serves only objects without an environment.
    const QDateTime now = env ? env->now() : QDateTime::currentDateTimeUtc();
    // The validity test is needed because an unset date would compare as earlier than now and make
    // a loan without a due date overdue. The comparison is strict: a loan due at 12:00 is not yet
    // overdue at exactly 12:00.
    return DueDate().isValid() && now > DueDate();
}

void CBLoan::returnLoan()
{
    const ModelEnvironment* env = environment();
    // A second call replaces the earlier return date with the new time.
    setReturnDate(env ? env->now() : QDateTime::currentDateTimeUtc());
    const PropertyInfo& last = *propertyNamed(u"CollectibleLast");
    // Testing first avoids writing the relation when the link has already ended.
    // CollectibleHistory is left alone, which is what lets collectibleBarcode still find the item
    // of a returned loan.
    if (toOne(last))
        setToOne(last, nullptr);
}

QString CBLoan::collectibleBarcode() const
{
    // The order matters: the current link is asked first, and the history serves once returnLoan
    // has cleared it. A relation that is empty or holds no CBCollectible falls through to the next
    // one.
    for (const char16_t* key : {u"CollectibleLast", u"CollectibleHistory"}) {
        if (const auto* item = dynamic_cast<const CBCollectible*>(toOne(*propertyNamed(key))))
            return item->getBarcode();
    }
    return QStringLiteral("");
}

QString CBLoan::loanDescription() const
{
    // The text decides, not the relation: while it is empty the result is empty, even if a loaner
    // with an e-mail address is set.
    if (m_loanerString.isEmpty())
        return QStringLiteral("");
    const CBLoaner* loaner = Loaner();
    if (loaner && !loaner->Email().isEmpty())
        return QStringLiteral("%1 (%2)").arg(m_loanerString, loaner->Email());
    return m_loanerString;
}

QString CBLoan::dateString(const QDateTime& date) const
{
    // The day is taken in the date's own time zone, without conversion to local time: 23:30 UTC on
    // the 5th shows the 5th even where the local day is already the 6th.
    return date.isValid() ? locale().toString(date.date(), QLocale::LongFormat)
                          : QStringLiteral("");
}

QString CBLoan::sortString(const QDateTime& date)
{
    // Year first and zero-padded parts make text order equal date order: day 9 becomes "09" and
    // sorts before "10". The pattern is independent of the locale, unlike that of dateString, and
    // missing dates sort first as empty text.
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("");
}

QString CBLoan::loanDateString() const
{
    return dateString(LoanDate());
}
QString CBLoan::dueDateString() const
{
    return dateString(DueDate());
}
QString CBLoan::returnDateString() const
{
    return dateString(ReturnDate());
}
QString CBLoan::loanDateSortString() const
{
    return sortString(LoanDate());
}
QString CBLoan::dueDateSortString() const
{
    return sortString(DueDate());
}
QString CBLoan::returnDateSortString() const
{
    return sortString(ReturnDate());
}

void CBLoan::loadTransients()
{
    // Loading is no edit: the text is filled without a change report.
    const CBLoaner* loaner = Loaner();
    // The text is a copy of the display name at the time of loading, and becomes null when there
    // is no loaner.
    m_loanerString = loaner ? loaner->DisplayName() : QString();
    CBItem::loadTransients();
}

void CBLoan::unloadTransients()
{
    // Cleared directly, not through setLoanerString, so that unloading does not pass through
    // assign like an edit.
    m_loanerString.clear();
    CBItem::unloadTransients();
}

QStringList CBLoan::keyPathsNeedsObserving() const
{
    return {QStringLiteral("loanerString")};
}

void CBLoan::didDuplicateFrom(const CBItem& source)
{
    // The loaner must be set before loadTransients runs, since the text is read from that
    // relation; in the reverse order the copy would miss the source's loaner. Neither item
    // relation is set here.
    if (const auto* loan = dynamic_cast<const CBLoan*>(&source))
        setToOne(*propertyNamed(u"Loaner"), loan->Loaner());
    loadTransients();
}

QString CBLoan::toXML(const QString& elementName) const
{
    // The parts are appended in a fixed order, and unset ones leave no element behind. With an
    // empty elementName the content comes without an enclosing element; otherwise the name goes
    // into the tags unescaped, so it must be a valid XML name.
    QString xml;
    if (!elementName.isEmpty())
        xml += QStringLiteral("<%1>").arg(elementName);
    if (!m_title.isEmpty())
        xml += QStringLiteral("<title><displayname>%1</displayname></title>")
                   .arg(EscapedStrings::escapedXMLString(m_title));
    if (const CBLoaner* loaner = Loaner())
        xml += loaner->toXML(QStringLiteral("loanedto"));
    if (LoanDate().isValid())
        exportDateToXMLStringDate(xml, LoanDate(), QStringLiteral("loandate"));
    if (ReturnDate().isValid())
        exportDateToXMLStringDate(xml, ReturnDate(), QStringLiteral("returndate"));
    if (DueDate().isValid())
        exportDateToXMLStringDate(xml, DueDate(), QStringLiteral("duedate"));
    // The note goes through the CDATA escaping, the title above through the plain XML escaping;
    // the two are not interchangeable.
    if (!m_note.isEmpty())
        xml += QStringLiteral("<loannotes>%1</loannotes>")
                   .arg(EscapedStrings::cdataEscapedXMLString(m_note));
    // Written for each loan, unlike the optional parts above; without a due date it says "No".
    xml += QStringLiteral("<overdue>%1</overdue>")
               .arg(isOverdue() ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (!elementName.isEmpty())
        xml += QStringLiteral("</%1>").arg(elementName);
    return xml;
}

} // namespace cv::model
