#pragma once
// The hourglass while a piece of work runs. Every routine that makes the user
// wait declares one on the stack: the cursor comes back on every exit, return
// or exception, and waits nest (an export started inside a check keeps the
// hourglass until the outer work ends too). Without a GUI application (tests of
// the lower layers, command-line tools) it does nothing.
namespace ui {

class TCursorEspera
{
public:
    TCursorEspera();
    ~TCursorEspera();
    TCursorEspera(const TCursorEspera &) = delete;
    TCursorEspera &operator=(const TCursorEspera &) = delete;

private:
    bool m_ativo = false;
};

// The arrow while the user answers a box shown in the middle of a wait: the
// box gets the normal cursor, and the hourglass comes back when it closes.
class TCursorNormal
{
public:
    TCursorNormal();
    ~TCursorNormal();
    TCursorNormal(const TCursorNormal &) = delete;
    TCursorNormal &operator=(const TCursorNormal &) = delete;

private:
    bool m_ativo = false;
};

} // namespace ui
