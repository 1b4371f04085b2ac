#include "platform/ui/desktop/FrameClockWork.h"

#include <gtk/gtk.h>

namespace platform::ui {

FrameClockWork::FrameClockWork(GtkWidget* toplevel) : m_clock(gtk_widget_get_frame_clock(toplevel)) {
    if (m_clock == nullptr) return;
    g_object_ref(m_clock);
    // Connected after GDK's own handlers: the work opens once its before-paint ones have run, and closes once its
    // after-paint ones have.
    g_signal_connect(m_clock, "before-paint", G_CALLBACK(&FrameClockWork::beforePaint), this);
    g_signal_connect(m_clock, "after-paint", G_CALLBACK(&FrameClockWork::afterPaint), this);
}

FrameClockWork::~FrameClockWork() {
    m_work.reset();
    if (m_clock == nullptr) return;
    g_signal_handlers_disconnect_by_data(m_clock, this);
    g_object_unref(m_clock);
}

void FrameClockWork::beforePaint(GdkFrameClock*, void* self) {
    auto& work = static_cast<FrameClockWork*>(self)->m_work;
    work.reset();  // a frame whose after-paint never came
    work.emplace("GTK frame", std::source_location::current());
}

void FrameClockWork::afterPaint(GdkFrameClock*, void* self) { static_cast<FrameClockWork*>(self)->m_work.reset(); }

}  // namespace platform::ui
