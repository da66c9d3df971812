# Application object and error handling: listed here by their owner.
target_sources(corv_ui PRIVATE
    Application.h Application.cpp
)
