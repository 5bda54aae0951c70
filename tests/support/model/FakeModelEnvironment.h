#pragma once

#include "model/core/ModelEnvironment.h"
#include "model/core/NotificationCenter.h"
#include "registry/UserDefinedFieldRegistry.h"
#include "support/model/RecordingUndoSink.h"

#include <QHash>

namespace cv::model::test
{

// A model environment with every part set by the test: a fixed clock, a scripted random
// sequence, settings from a map, a recording undo sink and a real notification center.
class FakeModelEnvironment : public ModelEnvironment
{
public:
    QString imageFolder() const override { return images; }
    UndoSink* undoSink() const override { return undoEnabled ? &undo : nullptr; }
    QDateTime now() const override
    {
        ++clockReads;
        return clock;
    }
    std::uint32_t random(std::uint32_t bound) override
    {
        const std::uint32_t value = randomSequence.isEmpty()
                                        ? m_counter++
                                        : randomSequence[m_counter++ % randomSequence.size()];
        return bound ? value % bound : 0;
    }
    QLocale locale() const override { return localeValue; }
    QVariant userDefault(const QString& key) const override
    {
        ++defaultReads[key];
        return defaults.value(key);
    }
    void setPreference(const QString& key, const QVariant& value) override
    {
        if (value.isValid())
            defaults.insert(key, value);
        else
            defaults.remove(key);
    }
    NotificationCenter& notificationCenter() const override { return notifications; }
    UserDefinedFieldRegistry* userDefinedFields() const override { return &userFields; }

    QString images;
    mutable RecordingUndoSink undo;
    bool undoEnabled = true;
    QDateTime clock = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // How often the clock was read.
    mutable int clockReads = 0;
    QList<std::uint32_t> randomSequence;
    QLocale localeValue{QLocale::English, QLocale::UnitedStates};
    QHash<QString, QVariant> defaults;
    // How often each setting was read.
    mutable QHash<QString, int> defaultReads;
    mutable NotificationCenter notifications;
    mutable UserDefinedFieldRegistry userFields;

private:
    std::uint32_t m_counter = 0;
};

} // namespace cv::model::test
