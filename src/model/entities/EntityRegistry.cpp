/*
 * Builds the data model's table of entity classes on first use and hands the same read-only table
 * to later callers. The table is made from pointers to the static class info that the entity
 * classes expose, so it describes classes and holds no items. Code such as entityImageKeys takes a
 * registry of this type and reads the classes and their entity names from it.
 */
#include "model/entities/EntityRegistry.h"

#include "model/core/ClassRegistry.h"
#include "model/entities/CBBookUserDefinedLookupItem.h"
#include "model/entities/CBCharacter.h"
#include "model/entities/CBCharacterPerson.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBCreator.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/CBFrequency.h"
#include "model/entities/CBItemDelegate.h"
#include "model/entities/CBLinkBaseBookCollectible.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBLoaner.h"
#include "model/entities/CBLookupItemBaseBookCollectible.h"
#include "model/entities/CBLookupItemComic.h"
#include "model/entities/CBLookupItemDelegate.h"
#include "model/entities/CBOwner.h"
#include "model/entities/CBPersonDelegate.h"
#include "model/entities/CBPublisher.h"
#include "model/entities/CBSearchString.h"
#include "model/entities/CBSeries.h"
#include "model/entities/CBTag.h"
#include "model/entities/CBUserDefinedField.h"

namespace cv::model
{

// The static local is built when the first call reaches it, and the language makes concurrent
// first calls wait for that one construction. Building it here rather than at namespace scope
// avoids depending on the order in which globals of other source files are initialised. A new
// class belongs below its parent in the list and is unknown to this registry until it is added.
const ClassRegistry& entityRegistry()
{
    // Parents before their subclasses; the registry links the relationships of all of them.
    static const ClassRegistry registry{
        &CBItem::staticClassInfo(),
        &CBCollectible::staticClassInfo(),
        &CBBaseBookCollectible::staticClassInfo(),
        &CBComic::staticClassInfo(),
        &CBLookupItem::staticClassInfo(),
        &CBLookupItemBaseBookCollectible::staticClassInfo(),
        &CBLookupItemComic::staticClassInfo(),
        &CBPublisher::staticClassInfo(),
        &CBFrequency::staticClassInfo(),
        &CBSeries::staticClassInfo(),
        &CBLookupItemDelegate::staticClassInfo(),
        &CBPerson::staticClassInfo(),
        &CBCreditPerson::staticClassInfo(),
        &CBCharacterPerson::staticClassInfo(),
        &CBOwner::staticClassInfo(),
        &CBLoaner::staticClassInfo(),
        &CBUserDefinedLookupItem::staticClassInfo(),
        &CBBookUserDefinedLookupItem::staticClassInfo(),
        &CBPersonDelegate::staticClassInfo(),
        &CBStory::staticClassInfo(),
        &CBComicStory::staticClassInfo(),
        &CBCreator::staticClassInfo(),
        &CBCharacter::staticClassInfo(),
        &CBLink::staticClassInfo(),
        &CBLinkBaseBookCollectible::staticClassInfo(),
        &CBLoan::staticClassInfo(),
        &CBTag::staticClassInfo(),
        &CBItemDelegate::staticClassInfo(),
        &CBSearchString::staticClassInfo(),
        &CBUserDefinedField::staticClassInfo(),
    };
    return registry;
}

} // namespace cv::model
