# Sources that a unity build compiles on their own: a file-local helper of theirs shares its name
# with one of another unit of the same target. A new clash shows as a redefinition error; rename
# the helper or add its file here.

cv_unity_skip(cv_app
    src/app/wiring/WindowPickLists.cpp)
cv_unity_skip(test_app
    tests/app/PrintListWindowTest.cpp)
cv_unity_skip(cv_document
    src/document/PreferenceKeys.cpp
    src/document/QuickSearch.cpp
    src/document/Renumbering.cpp)
cv_unity_skip(cv_exchange
    src/exchange/CBXMLWriter.cpp
    src/exchange/ExportJob.cpp
    src/exchange/ImageMove.cpp)
cv_unity_skip(cv_model_store
    src/model/store/ContextSave.cpp)
cv_unity_skip(cv_userfields
    src/userfields/CBLoanManagerController.cpp)
cv_unity_skip(test_exchange
    tests/exchange/XMLImportReadAheadTest.cpp)
cv_unity_skip(test_foundation
    tests/foundation/XmlDocumentTest.cpp)
cv_unity_skip(test_model
    tests/model/entities/ValueTransformersTest.cpp
    tests/model/store/ChangeNotificationTest.cpp
    tests/model/store/ContextIdentityTest.cpp
    tests/model/store/ContextLifecycleTest.cpp
    tests/model/store/ContextPrefetchTest.cpp
    tests/model/store/ContextTest.cpp
    tests/model/store/FetchUnsavedTest.cpp
    tests/model/store/StoreConcurrencyTest.cpp)
