#pragma once

class QSystemTrayIcon;
class WindowSystem;

// Opens the tray icon's menu as a click on the icon does: under the icon when the tray tells
// where it is (an XEmbed tray), else at the pointer (a StatusNotifierItem tray keeps its icons'
// places to itself). Nothing without an icon shown or its menu.
void revealTrayMenu(QSystemTrayIcon* icon, WindowSystem& windowSystem);
