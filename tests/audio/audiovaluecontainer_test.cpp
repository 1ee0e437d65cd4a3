/*
 * Tests how a container of audio values reports, stores and looks up those values. A set value
 * must be announced to its owning container and survive a write to XML properties and a read into
 * a second container. A linked container must answer lookups with the other's values until that
 * one is destroyed.
 */
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiovaluecontainer.h"
#include "framework/qguivalue.h"
#include "zutestaudiosys.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include <memory>

namespace {

class CountingContainer : public ZuAudioValueContainer
{
public:
    // Keeps every call in order, repeats included, so comparing the whole list also catches a
    // second notice.
    void valueChanged(QGuiValue* value) override { changed.append(value); }
    QList<QGuiValue*> changed;
};

class AudioValueContainerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        system.start();
    }
    ZuTestAudioSys system;
};

TEST_F(AudioValueContainerTest, valuesReachTheOwnerAndPersist)
{
    CountingContainer container;
    EXPECT_EQ(container.name(), QStringLiteral("ZuAudioValueContainer"));
    QGuiValue* volume = container.addValue(QStringLiteral("Volume"), 1, 0.5, true, false);
    volume->setValue(0.8);
    EXPECT_EQ(container.changed, QList<QGuiValue*>{volume});

    container.setX(5);
    container.setBusType(kBusTypeStereo, 0);
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("node"));
    QDomElement properties = doc.createElement(QStringLiteral("properties"));
    element.appendChild(properties);
    EXPECT_TRUE(container.writeProperties(element, properties));

    CountingContainer copy;
    // The default here is 0.5, so the 0.8 expected below can only come from the properties.
    QGuiValue* copied = copy.addValue(QStringLiteral("Volume"), 1, 0.5, true, false);
    EXPECT_TRUE(copy.readProperties(element, properties));
    EXPECT_DOUBLE_EQ(copied->value(), 0.8);
    EXPECT_EQ(copy.x(), 5);
    EXPECT_EQ(copy.output()->busType(), kBusTypeStereo);
}

TEST_F(AudioValueContainerTest, linkedContainerAnswersWhileItLives)
{
    ZuAudioValueContainer own;
    QGuiValue* mine = own.addValue(QStringLiteral("Pan"), 2, 0.0, true, false);
    auto other = std::make_unique<ZuAudioValueContainer>();
    // Same name and id as in own, so only the pointer tells which container answered.
    QGuiValue* theirs = other->addValue(QStringLiteral("Pan"), 2, 0.0, true, false);

    own.setLinkedContainer(other.get());
    EXPECT_EQ(own.linkedContainer(), other.get());
    EXPECT_EQ(own.valueById(2), theirs);
    EXPECT_EQ(own.valueByName(QStringLiteral("Pan")), theirs);
    EXPECT_EQ(own.values().first(), theirs);

    // Destroying the target must clear the link by itself, or the next lookups would go through a
    // dangling pointer.
    other.reset();
    EXPECT_EQ(own.linkedContainer(), nullptr);
    EXPECT_EQ(own.valueById(2), mine);
    EXPECT_EQ(own.valueByName(QStringLiteral("Pan")), mine);
    own.setLinkedContainer(nullptr);
    EXPECT_EQ(own.values().size(), 1);
}

} // namespace
