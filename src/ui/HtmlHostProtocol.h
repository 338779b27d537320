#pragma once

#include <QString>

// The names both ends of the HTML host's channel use. The application asks with "do", the host
// tells with "did"; every message names the view it is about.
namespace HtmlHostProtocol {

// The channel's end in the host process, a socket its parent made.
constexpr int kChannelDescriptor = 3;

constexpr QLatin1StringView kDo("do");
constexpr QLatin1StringView kDid("did");
constexpr QLatin1StringView kView("view");

// The application's requests.
constexpr QLatin1StringView kMake("make");         // handlers
constexpr QLatin1StringView kContent("content");   // payload (what changed), sequence
constexpr QLatin1StringView kEvaluate("evaluate"); // script, call
constexpr QLatin1StringView kKey("key");           // press, key, modifiers, text, scanCode, ...
constexpr QLatin1StringView kFocus("focus");       // in, reason
constexpr QLatin1StringView kCopy("copy");
constexpr QLatin1StringView kClose("close");
constexpr QLatin1StringView kPing("ping");

// The host's answers and reports.
constexpr QLatin1StringView kMade("made");                       // window
constexpr QLatin1StringView kDelivered("delivered");             // sequence
constexpr QLatin1StringView kEvaluated("evaluated");             // call, value
constexpr QLatin1StringView kMessage("message");                 // name, body
constexpr QLatin1StringView kInjectionFailed("injectionFailed"); // error
constexpr QLatin1StringView kPressed("pressed");
constexpr QLatin1StringView kPong("pong");
constexpr QLatin1StringView kFocusLeft("focusLeft"); // next
constexpr QLatin1StringView kCopied("copied");       // text, html

constexpr QLatin1StringView kHandlers("handlers");
constexpr QLatin1StringView kPayload("payload");
constexpr QLatin1StringView kSequence("sequence");
constexpr QLatin1StringView kScript("script");
constexpr QLatin1StringView kCall("call");
constexpr QLatin1StringView kValue("value");
constexpr QLatin1StringView kWindow("window");
constexpr QLatin1StringView kName("name");
constexpr QLatin1StringView kBody("body");
constexpr QLatin1StringView kError("error");
constexpr QLatin1StringView kIn("in");
constexpr QLatin1StringView kNext("next");
constexpr QLatin1StringView kReason("reason");
constexpr QLatin1StringView kPress("press");
constexpr QLatin1StringView kKeyCode("keyCode");
constexpr QLatin1StringView kModifiers("modifiers");
constexpr QLatin1StringView kText("text");
constexpr QLatin1StringView kHtml("html");
constexpr QLatin1StringView kScanCode("scanCode");
constexpr QLatin1StringView kVirtualKey("virtualKey");
constexpr QLatin1StringView kNativeModifiers("nativeModifiers");
constexpr QLatin1StringView kAutoRepeat("autoRepeat");

} // namespace HtmlHostProtocol
