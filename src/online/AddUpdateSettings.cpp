/*
 * Translates between the sheet's choices and the values kept in UserDefaults. A fixed table gives
 * each field group its two settings keys, and the getters and setters take an index into that
 * table. Getters normalise what is stored, and the choice setters compare with that normalised
 * reading before they write. The person-image switches also feed two cached flags, and a change of
 * either flag is signalled. Since settings are written at once, close() has nothing to save and
 * only lets a waiting update proceed.
 */
#include "online/AddUpdateSettings.h"

#include "document/UserDefaults.h"
#include "foundation/ProductNames.h"
#include "foundation/UrlOpener.h"
#include "online/OnlineAddress.h"

#include <QUrl>

#include <algorithm>

namespace cv
{

namespace
{

// Both keys come from one name: "Plot" gives kSearchPreferencesDownloadPlot and
// kSearchPreferencesUpdatePlot. Changing a name therefore changes the settings keys, and choices
// stored under the old ones are no longer read.
AddUpdateSettings::FieldGroup group(const char* label, const char* name,
                                    AddUpdateSettings::AddKind addKind,
                                    AddUpdateSettings::UpdateKind updateKind)
{
    return {QString::fromLatin1(label), QStringLiteral("kSearchPreferencesDownload%1").arg(name),
            QStringLiteral("kSearchPreferencesUpdate%1").arg(name), addKind, updateKind};
}

bool isChoiceOf(int value, const QList<AddUpdateSettings::Choice>& choices)
{
    return std::any_of(choices.cbegin(), choices.cend(),
                       [value](const AddUpdateSettings::Choice& c) { return c.value == value; });
}

} // namespace

AddUpdateSettings::AddUpdateSettings(document::UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // Both flags start as false, so they are brought in line with the stored switches before
    // anyone can ask for them.
    enableImagesDropdowns();
}

const QList<AddUpdateSettings::FieldGroup>& AddUpdateSettings::fieldGroups()
{
    using A = AddKind;
    using U = UpdateKind;
    // Built on the first call and shared afterwards. Positions matter, because callers pass them
    // as the group index: 5 is Creators and 8 is Back cover.
    static const QList<FieldGroup> groups{
        group("Title", "Title", A::TakeOrNot, U::Value),
        group("Plot", "Plot", A::TakeOrNot, U::Value),
        group("Series group", "SeriesGroup", A::TakeOrNot, U::Value),
        group("Extension", "Extension", A::TakeOrNot, U::Value),
        group("Cover price", "CoverPrice", A::TakeOrNot, U::Value),
        group("Creators", "Creators", A::TakeOrNot, U::List),
        group("Characters", "Characters", A::TakeOrNot, U::List),
        group("Front cover", "FrontCover", A::TakeOrNot, U::Value),
        group("Back cover", "BackCover", A::BackCover, U::Value),
        group("Preview art", "PreviewArt", A::TakeOrNot, U::Value),
        group("Backdrop", "Backdrop", A::TakeOrNot, U::Value),
    };
    return groups;
}

QString AddUpdateSettings::personImagesKey(PersonImages which)
{
    switch (which) {
    case PersonImages::DownloadCast:
        return QStringLiteral("kSearchPreferencesDownloadCast");
    case PersonImages::DownloadCrew:
        return QStringLiteral("kSearchPreferencesDownloadCrew");
    case PersonImages::UpdateCast:
        return QStringLiteral("kSearchPreferencesUpdateCast");
    case PersonImages::UpdateCrew:
        return QStringLiteral("kSearchPreferencesUpdateCrew");
    }
    return {};
}

QList<AddUpdateSettings::Choice> AddUpdateSettings::addChoices(AddKind kind)
{
    if (kind == AddKind::BackCover)
        return {{tr("Never"), 0}, {tr("Always"), 1}, {tr("Only wraparound covers"), 2}};
    return {{tr("Don't take"), 0}, {tr("Take"), 1}};
}

QList<AddUpdateSettings::Choice> AddUpdateSettings::updateChoices(UpdateKind kind)
{
    // The stored 1 depends on the kind: for a list it adds entries, for a single value it fills an
    // empty field. 0 leaves the field alone and 2 overwrites it in both kinds.
    if (kind == UpdateKind::List)
        return {{tr("Never"), 0}, {tr("Add to existing"), 1}, {tr("Replace existing"), 2}};
    return {{tr("Never"), 0}, {tr("When empty"), 1}, {tr("Always"), 2}};
}

int AddUpdateSettings::addChoice(int group) const
{
    // An index outside the table reads as 0, which takes nothing, and never reaches at(), which
    // requires a valid index.
    if (group < 0 || group >= fieldGroups().size())
        return 0;
    const FieldGroup& field = fieldGroups().at(group);
    const int value = m_defaults.intValue(field.addKey);
    // For the back cover 1 and 2 are different answers, so the value is checked against the
    // offered choices: a stored 2 stays 2, a stored 3 becomes 0.
    if (field.addKind == AddKind::BackCover)
        return isChoiceOf(value, addChoices(AddKind::BackCover)) ? value : 0;
    // An add takes the value for 1 and 2 alike.
    return value == 1 || value == 2 ? value : 0;
}

int AddUpdateSettings::updateChoice(int group) const
{
    if (group < 0 || group >= fieldGroups().size())
        return 0;
    const int value = m_defaults.intValue(fieldGroups().at(group).updateKey);
    // Unknown values fall to the overwriting side here, the reverse of addChoice(): a stored 5 or
    // -1 reads as 2.
    return value == 0 || value == 1 ? value : 2;
}

void AddUpdateSettings::setAddChoice(int group, int value)
{
    if (group < 0 || group >= fieldGroups().size() || value < 0 || value > 2)
        return;
    // The comparison uses the normalised reading, so setting 0 over a stored 7 writes nothing, as
    // 7 already reads as 0.
    if (addChoice(group) != value)
        m_defaults.setValue(fieldGroups().at(group).addKey, value);
}

void AddUpdateSettings::setUpdateChoice(int group, int value)
{
    if (group < 0 || group >= fieldGroups().size() || value < 0 || value > 2)
        return;
    if (updateChoice(group) != value)
        m_defaults.setValue(fieldGroups().at(group).updateKey, value);
}

bool AddUpdateSettings::personImages(PersonImages which) const
{
    return m_defaults.boolValue(personImagesKey(which));
}

void AddUpdateSettings::setPersonImages(PersonImages which, bool on)
{
    m_defaults.setValue(personImagesKey(which), on);
    // Must follow the write, because the flags are worked out by reading the switches back from
    // the settings.
    enableImagesDropdowns();
}

void AddUpdateSettings::enableImagesDropdowns()
{
    const bool add =
        personImages(PersonImages::DownloadCast) || personImages(PersonImages::DownloadCrew);
    const bool update =
        personImages(PersonImages::UpdateCast) || personImages(PersonImages::UpdateCrew);
    // Only a changed flag is announced: switching crew images on while cast images are already on
    // leaves the flag true and emits nothing.
    if (add == m_addCastCrewImagesEnabled && update == m_updateCastCrewImagesEnabled)
        return;
    // Both flags are set before the signal, so a connected slot that reads them gets the new
    // state.
    m_addCastCrewImagesEnabled = add;
    m_updateCastCrewImagesEnabled = update;
    emit imagesEnabledChanged();
}

bool AddUpdateSettings::shouldShowBeforeUpdate(const document::UserDefaults& defaults)
{
    // Only exactly 1 asks for the sheet; every other number counts as no.
    return defaults.integerValue(QLatin1String(kShowBeforeUpdateKey)) == 1;
}

void AddUpdateSettings::setShowsBeforeUpdate(bool show)
{
    m_defaults.setValue(QLatin1String(kShowBeforeUpdateKey), show ? 1 : 0);
}

void AddUpdateSettings::setUpdateOnlyLayout(bool updateOnly)
{
    if (m_updateOnly == updateOnly)
        return;
    // The title and the explanation are derived from this flag, so listeners to layoutChanged()
    // need to read both again.
    m_updateOnly = updateOnly;
    emit layoutChanged();
}

QString AddUpdateSettings::windowTitle() const
{
    return m_updateOnly ? tr("Update Automatically Settings") : tr("Add and Update Settings");
}

QString AddUpdateSettings::explanation() const
{
    if (m_updateOnly)
        return tr("Choose which details an update may change, then click OK to update the "
                  "selected comics.");
    return tr("Choose which details are taken over when comics are added from the online "
              "database, and which details an update may change.");
}

QString AddUpdateSettings::helpAddress(const QString& makerSite)
{
    return OnlineAddress::onHost(makerSite, QStringLiteral("/%1/manual/add-update-auto.html")
                                                .arg(ProductNames::applicationName().toLower()));
}

void AddUpdateSettings::showHelp(const QString& makerSite, UrlOpener& opener) const
{
    const QString address = helpAddress(makerSite);
    // An empty address opens nothing, and the user gets no message from here.
    if (!address.isEmpty())
        opener.openUrl(QUrl(address));
}

void AddUpdateSettings::close()
{
    emit proceedWithUpdate();
}

} // namespace cv

#include "moc_AddUpdateSettings.cpp"
