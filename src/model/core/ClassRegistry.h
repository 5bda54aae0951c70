#pragma once

#include "model/core/Key.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cv::model
{

class ClassInfo;
class Object;
struct PropertyInfo;
class Reflectable;

// The class descriptions of one model, registered once: creation by class name, lookup by class
// and entity name, and the sub-entities of an abstract parent entity ("Item", "Collectible").
// Linking checks that every relationship and its inverse name each other.
// Immutable after construction and safe to share between threads.
class ClassRegistry
{
public:
    ClassRegistry() = default;
    ClassRegistry(std::initializer_list<const ClassInfo*> classes);
    explicit ClassRegistry(const std::vector<const ClassInfo*>& classes);

    const std::vector<const ClassInfo*>& classes() const { return m_classes; }
    const ClassInfo* byClassName(QStringView className) const;
    const ClassInfo* byEntityName(QStringView entityName) const;
    // A class name or else an entity name.
    const ClassInfo* find(QStringView name) const;

    // The names of the concrete (instantiable) entities at or below an entity, itself first when
    // concrete: "Collectible" → "Comic"; "Item" → every concrete entity of a CBItem class.
    QStringList concreteEntities(QStringView entityName) const;
    // Whether `entity` is `ancestor` or one of its sub-entities.
    bool isSubentity(QStringView entity, QStringView ancestor) const;

    std::unique_ptr<Reflectable> create(QStringView className) const;
    std::unique_ptr<Object> createObject(QStringView classOrEntityName) const;

private:
    void add(const ClassInfo* info);
    // Refuses (ClassDeclarationError) a relationship whose inverse is missing on its
    // destination or does not name it back.
    void checkInverses() const;
    void checkInverse(const ClassInfo& owner, const QString& entity,
                      const PropertyInfo& property) const;

    std::vector<const ClassInfo*> m_classes;
    // Looked up by view for every object a context makes: no QString per lookup.
    std::unordered_map<QString, const ClassInfo*, TextHash, std::equal_to<>> m_byClass;
    std::unordered_map<QString, const ClassInfo*, TextHash, std::equal_to<>> m_byEntity;
};

} // namespace cv::model
