#pragma once
// One button of the cross-promotion strip: shows the promoted game's picture and name, reports its
// showing, and opens the store page on a tap.
#include "platform/core/Behaviour.h"
#include "platform/storage/Png.h"

#include <string>

class CrossMarketingButtonController : public fx::BehaviourT<CrossMarketingButtonController> {
  public:
    FX_BEHAVIOUR(CrossMarketingButtonController);

    std::string MarketUrl; // store page opened on a tap
    std::string AppName;   // shown on the button and reported to analytics
    int Value = 0;         // sort key along the strip
    // The decoded picture (the "texture"). Not a reflectable type: its size shows in the dump
    // through picWidth/picHeight, kept equal to it by SetPicture.
    fx::Image pic;
    int picWidth = 0, picHeight = 0;
    fx::Obj image; // the UI image that shows the picture; set in the template

    template <class V> void Reflect(V& v) {
        v("MarketUrl", MarketUrl);
        v("AppName", AppName);
        v("Value", Value);
        v("picWidth", picWidth);
        v("picHeight", picHeight);
        v("image", image);
    }

    /// Takes the picture to show.
    void SetPicture(fx::Image picture);
    /// Shows the picture and name, hooks the tap and logs one "CrossMarketingShow" impression.
    void Start() override;
    /// Opens the store page and logs one "CrossMarketingClick" impression.
    void ButtonClick();
    /// The engine's name of the running platform, reported as the ad platform.
    static const char* PlatformName();
};
