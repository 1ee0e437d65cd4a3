/*
 * Fills the menu at construction with a single item that carries the editor view's name and has
 * the product text as its command.
 */
#include "cova/shell/covaextensionmenuclient.h"

#include "host/component/zuhostmenuitem.h"

namespace {
constexpr int kMenuTag = 0;
const char kMenuTitle[] = "MOX Cloud";
const char kProductText[] = "Orvanta";
}

CovaExtensionMenuClient::CovaExtensionMenuClient()
{
    auto* item = new ZuHostMenuItem(kMenuTag, kMenuTitle, kProductText, kProductText, kProductText,
                                    kEditorCovaViewName);
    item->setCommand(kProductText);
    addMenuItem(item);
}
