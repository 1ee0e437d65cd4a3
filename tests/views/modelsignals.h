#pragma once

namespace orvanta::test {

// Lets QSignalSpy take layoutChanged and layoutAboutToBeChanged.
bool registerLayoutSignalTypes();

} // namespace orvanta::test
