#include "foundation/PropertyList.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// A comic delegate that keeps its field-names file in the given folder.
class FieldNamesDelegate : public CBComicApplicationDelegate
{
public:
    explicit FieldNamesDelegate(QString folder)
        : m_folder(std::move(folder))
    {
        init();
    }

protected:
    QString supportFolder() const override { return m_folder; }

private:
    QString m_folder;
};

class FieldNames : public testing::Test
{
protected:
    QString filePath() const { return m_folder.filePath(u"comic_fieldnames.tav"_s); }
    void writeLabels(const QVariantMap& labels)
    {
        ASSERT_TRUE(PropertyList::write(filePath(), labels));
    }
    std::unique_ptr<FieldNamesDelegate> awake() const
    {
        auto delegate = std::make_unique<FieldNamesDelegate>(m_folder.path());
        delegate->awakeFromNib();
        return delegate;
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(FieldNames, FileLabelsReplaceBuiltInNames)
{
    writeLabels({{u"102"_s, u"Number"_s}, {u"103"_s, u""_s}, {u"999"_s, u"Nothing"_s}});
    const auto delegate = awake();
    EXPECT_EQ(delegate->fieldNameMetadataForKey(u"102"_s).fieldName, u"Number"_s);
    EXPECT_EQ(delegate->fieldNameMetadataForFieldName(u"Number"_s).fieldID, u"102"_s);
    EXPECT_TRUE(CBFieldNameMetadataIsNull(delegate->fieldNameMetadataForFieldName(u"Issue No."_s)));
    // An empty label is not applied, and an id without a row adds nothing.
    EXPECT_EQ(delegate->fieldNameMetadataForKey(u"103"_s).fieldName, u"Issue Ext"_s);
    EXPECT_TRUE(CBFieldNameMetadataIsNull(delegate->fieldNameMetadataForKey(u"999"_s)));
    EXPECT_EQ(delegate->fieldNameMetadata()->size(), 100u);
    // The built-in name stays known for the field names window's Restore.
    EXPECT_EQ(delegate->builtInFieldName(u"102"_s), u"Issue No."_s);
    EXPECT_TRUE(delegate->builtInFieldName(u"999"_s).isEmpty());
}

TEST_F(FieldNames, UnreadableFileKeepsBuiltInNames)
{
    for (const QByteArray& content :
         {QByteArray("not a property list"), QByteArray("<?xml version=\"1.0\"?><plist><array>"
                                                        "<string>x</string></array></plist>")}) {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        const auto delegate = awake();
        EXPECT_EQ(delegate->fieldNameMetadataForKey(u"102"_s).fieldName, u"Issue No."_s);
    }
}

TEST_F(FieldNames, ScanningLookups)
{
    const auto delegate = awake();
    EXPECT_EQ(delegate->fieldNameMetadataForMetaDataKey(u"dfWriter"_s).fieldID, u"401"_s);
    EXPECT_TRUE(
        CBFieldNameMetadataIsNull(delegate->fieldNameMetadataForMetaDataKey(u"dfwriter"_s)));
    EXPECT_EQ(delegate->fieldNameMetadataForColumnKey(u"Title"_s).fieldID, u"107"_s);
    EXPECT_EQ(delegate->fieldNameMetadataForColumnKey(u"FullTitle"_s).fieldID, u"901"_s);
    EXPECT_TRUE(delegate->fieldNameMetadataForKey(u"901"_s).metadataKey.isNull());
    EXPECT_EQ(delegate->fieldNameMetadataForKey(u"113"_s).fieldName, u"Cover Date"_s);

    // A field a row does not have (rows 901-904 have no metadata key, no row has an alternate
    // column key) never matches an empty or nil key.
    for (const QString& key : {QString(), u""_s}) {
        SCOPED_TRACE(key.isNull() ? "nil" : "empty");
        EXPECT_TRUE(CBFieldNameMetadataIsNull(delegate->fieldNameMetadataForMetaDataKey(key)));
        EXPECT_TRUE(CBFieldNameMetadataIsNull(delegate->fieldNameMetadataForColumnKey(key)));
        EXPECT_TRUE(CBFieldNameMetadataIsNull(delegate->fieldNameMetadataForFieldName(key)));
    }
    delegate->setFieldNameMetadataForKey(u"103"_s, u""_s);
    EXPECT_EQ(delegate->fieldNameMetadataForFieldName(u""_s).fieldID, u"103"_s);
    EXPECT_TRUE(CBFieldNameMetadataIsNull(delegate->fieldNameMetadataForFieldName(QString())));
}

TEST_F(FieldNames, EmptyBeforeTheFirstWakeUp)
{
    FieldNamesDelegate delegate(m_folder.path());
    EXPECT_TRUE(CBFieldNameMetadataIsNull(delegate.fieldNameMetadataForKey(u"101"_s)));
    delegate.awakeFromNib();
    delegate.setFieldNameMetadataForKey(u"101"_s, u"Run"_s);
    delegate.awakeFromNib(); // a later wake-up must not rebuild and lose the rename
    EXPECT_EQ(delegate.fieldNameMetadataForKey(u"101"_s).fieldName, u"Run"_s);
}

TEST_F(FieldNames, RenameReachesRolesAndLookups)
{
    const auto delegate = awake();
    delegate->setFieldNameMetadataForKey(u"401"_s, u"Script"_s);
    EXPECT_EQ(delegate->roleForRoleID(1), u"Script"_s);
    EXPECT_EQ(delegate->roleIdentifierForRoleID(1), u"dfWriter"_s);
    EXPECT_EQ(delegate->AllRoles().first(), u"Script"_s);
    EXPECT_EQ(delegate->fieldNameMetadataForFieldName(u"Script"_s).fieldID, u"401"_s);

    delegate->setFieldNameMetadataForKey(u"777"_s, u"Ghost"_s);
    EXPECT_TRUE(CBFieldNameMetadataIsNull(delegate->fieldNameMetadataForKey(u"777"_s)));
    EXPECT_EQ(delegate->fieldNameMetadata()->size(), 100u);
}

TEST_F(FieldNames, StoredLabelsReadBackTheSame)
{
    {
        const auto delegate = awake();
        delegate->setFieldNameMetadataForKey(u"102"_s, u"Number"_s);
        delegate->setFieldNameMetadataForKey(u"119"_s, u"Genres"_s);
        ASSERT_TRUE(delegate->storeFieldNameMetadata());
        const auto stored = PropertyList::read(filePath());
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->toMap().size(), 100);
        EXPECT_EQ(stored->toMap().value(u"101"_s).toString(), u"Series"_s);
    }
    const auto original = awake();
    auto reread = awake();
    EXPECT_EQ(reread->fieldNameMetadataForKey(u"102"_s).fieldName, u"Number"_s);
    EXPECT_EQ(reread->fieldNameMetadataForKey(u"119"_s).fieldName, u"Genres"_s);
    original->fieldNameMetadata()->forEach([&](const QString& id, const CBFieldNameMetadata& row) {
        EXPECT_EQ(reread->fieldNameMetadataForKey(id), row);
    });
}

// The labels of the old fixed user fields (ids without a row) are read when an older database is
// first opened, which may be runs later; quitting must not drop them. Quitting before the table is
// built must not wipe the file either.
TEST_F(FieldNames, StoringKeepsWhatTheTableDoesNotHold)
{
    writeLabels({{u"102"_s, u"Number"_s}, {u"142"_s, u"Grade"_s}, {u"143"_s, u"Signed By"_s}});
    {
        FieldNamesDelegate early(m_folder.path());
        EXPECT_FALSE(early.storeFieldNameMetadata());
        const auto untouched = PropertyList::read(filePath());
        ASSERT_TRUE(untouched.has_value());
        EXPECT_EQ(untouched->toMap().size(), 3);
    }
    ASSERT_TRUE(awake()->storeFieldNameMetadata());
    const auto stored = PropertyList::read(filePath());
    ASSERT_TRUE(stored.has_value());
    const QVariantMap labels = stored->toMap();
    EXPECT_EQ(labels.size(), 102);
    EXPECT_EQ(labels.value(u"102"_s).toString(), u"Number"_s);
    EXPECT_EQ(labels.value(u"142"_s).toString(), u"Grade"_s);
    EXPECT_EQ(labels.value(u"143"_s).toString(), u"Signed By"_s);
}

TEST_F(FieldNames, StoreFailureIsReported)
{
    QFile blocker(m_folder.filePath(u"blocked"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The support folder path names a plain file, so nothing can be written below it.
    FieldNamesDelegate delegate(blocker.fileName() + u"/sub"_s);
    delegate.awakeFromNib();
    EXPECT_FALSE(delegate.storeFieldNameMetadata());

    // Without a support folder there is no file at all (not one at the file-system root).
    FieldNamesDelegate homeless{QString()};
    homeless.awakeFromNib();
    EXPECT_TRUE(homeless.fieldNamesFilePath().isEmpty());
    EXPECT_EQ(homeless.fieldNameMetadataForKey(u"102"_s).fieldName, u"Issue No."_s);
    EXPECT_FALSE(homeless.storeFieldNameMetadata());
}

// Exports read names on their own threads while the user renames fields on the main thread; a
// reader must always see a whole row, either before or after a rename.
TEST_F(FieldNames, ReadersSeeWholeRowsWhileRenaming)
{
    const auto delegate = awake();
    std::atomic<bool> done = false;
    std::atomic<int> torn = 0;
    std::thread reader([&] {
        while (!done) {
            const CBFieldNameMetadata row = delegate->fieldNameMetadataForKey(u"102"_s);
            const QString name = row.fieldName;
            if (row.fieldID != u"102"_s || !(name == u"Issue No."_s || name.startsWith(u"N"_s)))
                ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i)
        delegate->setFieldNameMetadataForKey(u"102"_s, u"N%1"_s.arg(i));
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(delegate->fieldNameMetadataForKey(u"102"_s).fieldName, u"N1999"_s);
}
