#ifndef INSTALLEDFAKE_H
#define INSTALLEDFAKE_H

// A test's own implementation of an installed interface (one with static current() and
// setCurrent()): installed while it lives, and the one it replaced put back after it, so the
// tests after it see the station's wiring again.
template <typename Interface>
class InstalledFake : public Interface
{
public:
    InstalledFake() : m_replaced(Interface::setCurrent(this)) {}
    ~InstalledFake() override { Interface::setCurrent(m_replaced); }
    InstalledFake(const InstalledFake &) = delete;
    InstalledFake &operator=(const InstalledFake &) = delete;

private:
    Interface *m_replaced;
};

#endif // INSTALLEDFAKE_H
