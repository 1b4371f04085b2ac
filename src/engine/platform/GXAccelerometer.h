#pragma once
// Accelerometer values for the engine. The host (or a test) feeds samples into the
// dispatcher, which hands them to its one delegate while one is set.

namespace gx {

struct GXAcceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

class GXAccelerometerDelegate {
public:
    virtual void didAccelerate(GXAcceleration* acceleration) = 0;

protected:
    ~GXAccelerometerDelegate() = default;
};

// The platform side: one delegate, one update interval.
class GXAccelerometerDispatcher {
public:
    static GXAccelerometerDispatcher* sharedAccelerometerDispatcher();

    // A delegate starts the updates; null stops them.
    void setDelegate(GXAccelerometerDelegate* delegate) { m_delegate = delegate; }
    GXAccelerometerDelegate* getDelegate() const { return m_delegate; }
    bool isActive() const { return m_delegate != nullptr; }
    void setAccelerometerInterval(float seconds) { m_interval = seconds; }
    float getAccelerometerInterval() const { return m_interval; }

    // A sample from the host; reaches the delegate while updates are on.
    void feedAcceleration(double x, double y, double z, double timestamp);

private:
    GXAccelerometerDispatcher() = default;
    GXAccelerometerDelegate* m_delegate = nullptr;
    float m_interval = 1.0f / 60.0f;
};

// The engine's front (owned by the director).
class GXAccelerometer {
public:
    GXAccelerometer() = default;
    ~GXAccelerometer() = default;
    void setDelegate(GXAccelerometerDelegate* delegate);
    void setAccelerometerInterval(float seconds);
};

}  // namespace gx
