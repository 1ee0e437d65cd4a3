/*
 * Copies the six arguments; the extra texts and the command start empty, the index at -1 and the
 * flag at 0.
 */
#include "host/component/zuhostmenuitem.h"

ZuHostMenuItem::ZuHostMenuItem(int tag, const std::string& title, const std::string& text1,
                               const std::string& text2, const std::string& text3,
                               const std::string& viewName)
    : m_title(title),
      m_text1(text1),
      m_text2(text2),
      m_text3(text3),
      m_viewName(viewName),
      m_tag(tag)
{
}
