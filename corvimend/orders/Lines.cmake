# The line dialogs of repair orders, the customer history and the write-off of goods.
target_sources(corvimend_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MovesFields.h ${CMAKE_CURRENT_LIST_DIR}/MovesFields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineCombo.h ${CMAKE_CURRENT_LIST_DIR}/LineCombo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Product.h ${CMAKE_CURRENT_LIST_DIR}/Product.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Usluga.h ${CMAKE_CURRENT_LIST_DIR}/Usluga.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZakazchInfo.h ${CMAKE_CURRENT_LIST_DIR}/ZakazchInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoputTovar.h ${CMAKE_CURRENT_LIST_DIR}/SoputTovar.cpp
)
