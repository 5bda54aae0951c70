// The module's one way in: the program resolves this name once the module is loaded, so that
// nothing of the web engine is mapped or relocated before a window asks for the view.

#include "folders/widgets/WebEngineModule.h"
#include "folders/widgets/webengine/WebEngineDetailsView.h"

extern "C" Q_DECL_EXPORT cv::DetailsView* cv_make_web_engine_details_view()
{
    return new cv::WebEngineDetailsView;
}
