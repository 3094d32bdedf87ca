# Export sheet of the statistics query: row 1 takes the list's column captions, one row per result
# below; columns are added per result field.
template SearchInfo.cll path=cell/Search/searchinfo.cll dictionary=0
sheet 查询结果
size 1 1
widths 16
height 1 28
style 1 1 head
