#pragma once
// Counts the web requests in flight and shows the network activity indicator while the
// count is above zero. Main thread only.

class ApplicationHelper {
public:
    static void increaseNetworkActivityIndicator();
    static void decreaseNetworkActivityIndicator();
    static int networkActivityCount();
};
