<?xml version="1.0" encoding="UTF-8"?>
<!-- The Tarnel details page: one comic with its cover, details, creators, characters, stories
     and links. Links to "http://....html/" addresses are requests to the application. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
    <xsl:include href="tarnel-common.xsl"/>
    <xsl:output method="html" encoding="UTF-8" indent="no"/>

    <xsl:template match="/">
        <xsl:variable name="comic" select="/*/comiclist/comic[1]"/>
        <html>
            <head>
                <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
                <link rel="stylesheet" type="text/css" href="{/*/metadata/stylesheet}"/>
                <title><xsl:value-of select="$comic/fulltitle"/></title>
            </head>
            <body>
                <xsl:apply-templates select="$comic"/>
            </body>
        </html>
    </xsl:template>

    <xsl:template match="comic">
        <table class="header" width="100%"><tr>
            <td class="cover" valign="top"><xsl:call-template name="cover"/></td>
            <td class="headline" valign="top">
                <h1 class="title">
                    <xsl:choose>
                        <xsl:when test="normalize-space(fulltitle) != ''"><xsl:value-of select="fulltitle"/></xsl:when>
                        <xsl:otherwise><xsl:value-of select="mainsection/series/displayname"/></xsl:otherwise>
                    </xsl:choose>
                </h1>
                <xsl:if test="normalize-space(mainsection/title) != '' and not(contains(fulltitle, mainsection/title))">
                    <h2 class="subtitle"><xsl:value-of select="mainsection/title"/></h2>
                </xsl:if>
                <p class="publisher">
                    <xsl:value-of select="publisher/displayname"/>
                    <xsl:if test="normalize-space(publicationdate/date) != ''">
                        <xsl:if test="normalize-space(publisher/displayname) != ''"> &#183; </xsl:if>
                        <xsl:value-of select="publicationdate/date"/>
                    </xsl:if>
                </p>
                <p class="rating">
                    <a class="rating" href="http://editrating.html/" title="Change my rating">
                        <xsl:call-template name="stars">
                            <xsl:with-param name="rating" select="mainsection/myrating"/>
                        </xsl:call-template>
                    </a>
                </p>
                <p class="status">
                    <span class="collectionstatus"><xsl:value-of select="collectionstatus"/></span>
                    <xsl:text> &#183; </xsl:text>
                    <a class="readit" href="http://changeread.html/" title="Mark as read or unread">
                        <xsl:choose>
                            <xsl:when test="readit/@boolvalue = '1'">Read</xsl:when>
                            <xsl:otherwise>Not read yet</xsl:otherwise>
                        </xsl:choose>
                    </a>
                </p>
            </td>
        </tr></table>

        <xsl:if test="normalize-space(mainsection/plot) != ''">
            <div class="plot">
                <xsl:call-template name="lines">
                    <xsl:with-param name="text" select="mainsection/plot"/>
                </xsl:call-template>
            </div>
        </xsl:if>

        <h3>
            <xsl:call-template name="heading">
                <xsl:with-param name="id" select="'ttComicDetails'"/>
                <xsl:with-param name="fallback" select="'Comic Details'"/>
            </xsl:call-template>
        </h3>
        <table class="details">
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfSeries'"/><xsl:with-param name="fallback" select="'Series'"/><xsl:with-param name="value" select="mainsection/series/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfIssue'"/><xsl:with-param name="fallback" select="'Issue'"/><xsl:with-param name="value" select="issue"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfTitle'"/><xsl:with-param name="fallback" select="'Title'"/><xsl:with-param name="value" select="mainsection/title"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfPublisher'"/><xsl:with-param name="fallback" select="'Publisher'"/><xsl:with-param name="value" select="publisher/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfImprint'"/><xsl:with-param name="fallback" select="'Imprint'"/><xsl:with-param name="value" select="imprint/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfReleaseDate'"/><xsl:with-param name="fallback" select="'Release Date'"/><xsl:with-param name="value" select="releasedate/date"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfPublicationDate'"/><xsl:with-param name="fallback" select="'Publication Date'"/><xsl:with-param name="value" select="publicationdate/date"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfFormat'"/><xsl:with-param name="fallback" select="'Format'"/><xsl:with-param name="value" select="format/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfNumberOfPages'"/><xsl:with-param name="fallback" select="'Pages'"/><xsl:with-param name="value" select="mainsection/pagecount"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfEdition'"/><xsl:with-param name="fallback" select="'Edition'"/><xsl:with-param name="value" select="edition/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfLanguage'"/><xsl:with-param name="fallback" select="'Language'"/><xsl:with-param name="value" select="language/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfCountry'"/><xsl:with-param name="fallback" select="'Country'"/><xsl:with-param name="value" select="country/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfStoryArc'"/><xsl:with-param name="fallback" select="'Story Arc'"/><xsl:with-param name="value" select="storyarc/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfCrossover'"/><xsl:with-param name="fallback" select="'Crossover'"/><xsl:with-param name="value" select="crossover/displayname"/></xsl:call-template>
            <xsl:if test="genres/genre">
                <tr><th><xsl:call-template name="field-label"><xsl:with-param name="id" select="'dfGenre'"/><xsl:with-param name="fallback" select="'Genres'"/></xsl:call-template></th>
                    <td><xsl:for-each select="genres/genre"><xsl:if test="position() &gt; 1">, </xsl:if><xsl:value-of select="displayname"/></xsl:for-each></td></tr>
            </xsl:if>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfISBN'"/><xsl:with-param name="fallback" select="'Barcode'"/><xsl:with-param name="value" select="isbn"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfCoverPrice'"/><xsl:with-param name="fallback" select="'Cover Price'"/><xsl:with-param name="value" select="coverprice"/></xsl:call-template>
        </table>

        <xsl:if test="mainsection/credits/credit">
            <h3>
                <xsl:call-template name="heading">
                    <xsl:with-param name="id" select="'ttCredits'"/>
                    <xsl:with-param name="fallback" select="'Creators'"/>
                </xsl:call-template>
            </h3>
            <table class="credits">
                <xsl:for-each select="mainsection/credits/credit">
                    <tr>
                        <th><xsl:value-of select="role"/></th>
                        <td>
                            <xsl:if test="normalize-space(person/imageurl) != ''">
                                <a class="personimage" href="http://personimage.html/"><img class="person" src="{person/imageurl}" height="32"/></a>
                                <xsl:text> </xsl:text>
                            </xsl:if>
                            <xsl:value-of select="person/displayname"/>
                        </td>
                    </tr>
                </xsl:for-each>
            </table>
        </xsl:if>

        <xsl:if test="mainsection/characters/character">
            <h3>
                <xsl:call-template name="heading">
                    <xsl:with-param name="id" select="'ttCharacters'"/>
                    <xsl:with-param name="fallback" select="'Characters'"/>
                </xsl:call-template>
            </h3>
            <p class="characters">
                <xsl:for-each select="mainsection/characters/character">
                    <xsl:if test="position() &gt; 1">, </xsl:if>
                    <xsl:value-of select="displayname"/>
                </xsl:for-each>
            </p>
        </xsl:if>

        <xsl:if test="sections/section">
            <h3>
                <xsl:call-template name="heading">
                    <xsl:with-param name="id" select="'ttStories'"/>
                    <xsl:with-param name="fallback" select="'Stories'"/>
                </xsl:call-template>
            </h3>
            <ol class="stories">
                <xsl:for-each select="sections/section">
                    <li>
                        <xsl:value-of select="series/displayname"/>
                        <xsl:if test="normalize-space(issue) != ''"><xsl:text> #</xsl:text><xsl:value-of select="issue"/></xsl:if>
                        <xsl:if test="normalize-space(title) != ''"><xsl:text> &#8212; </xsl:text><xsl:value-of select="title"/></xsl:if>
                        <xsl:variable name="storyvalues">
                            <xsl:call-template name="user-value-rows">
                                <xsl:with-param name="values" select="userdefinedvalues/userdefinedvalue"/>
                            </xsl:call-template>
                        </xsl:variable>
                        <xsl:if test="normalize-space($storyvalues) != ''">
                            <table class="details storyuserdefined">
                                <xsl:call-template name="user-value-rows">
                                    <xsl:with-param name="values" select="userdefinedvalues/userdefinedvalue"/>
                                </xsl:call-template>
                            </table>
                        </xsl:if>
                    </li>
                </xsl:for-each>
            </ol>
        </xsl:if>

        <h3>
            <xsl:call-template name="heading">
                <xsl:with-param name="id" select="'ttPersonalDetails'"/>
                <xsl:with-param name="fallback" select="'Personal Details'"/>
            </xsl:call-template>
        </h3>
        <table class="details">
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfCollectionStatus'"/><xsl:with-param name="fallback" select="'Collection Status'"/><xsl:with-param name="value" select="collectionstatus"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfCondition'"/><xsl:with-param name="fallback" select="'Condition'"/><xsl:with-param name="value" select="condition/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfPurchaseDate'"/><xsl:with-param name="fallback" select="'Purchase Date'"/><xsl:with-param name="value" select="purchasedate/date"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfPurchasePrice'"/><xsl:with-param name="fallback" select="'Purchase Price'"/><xsl:with-param name="value" select="purchaseprice"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfCurrentValue'"/><xsl:with-param name="fallback" select="'Current Value'"/><xsl:with-param name="value" select="currentprice"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfStore'"/><xsl:with-param name="fallback" select="'Store'"/><xsl:with-param name="value" select="store/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfLocation'"/><xsl:with-param name="fallback" select="'Location'"/><xsl:with-param name="value" select="location/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfOwner'"/><xsl:with-param name="fallback" select="'Owner'"/><xsl:with-param name="value" select="owner/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfReadDate'"/><xsl:with-param name="fallback" select="'Read Date'"/><xsl:with-param name="value" select="readingdate/date"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="id" select="'dfQuantity'"/><xsl:with-param name="fallback" select="'Quantity'"/><xsl:with-param name="value" select="quantity"/></xsl:call-template>
            <xsl:if test="tags/tag">
                <tr><th><xsl:call-template name="field-label"><xsl:with-param name="id" select="'dfTags'"/><xsl:with-param name="fallback" select="'Tags'"/></xsl:call-template></th>
                    <td><xsl:for-each select="tags/tag"><xsl:if test="position() &gt; 1">, </xsl:if><xsl:value-of select="displayname"/></xsl:for-each></td></tr>
            </xsl:if>
        </table>
        <xsl:if test="normalize-space(mainsection/notes) != ''">
            <div class="notes">
                <xsl:call-template name="lines">
                    <xsl:with-param name="text" select="mainsection/notes"/>
                </xsl:call-template>
            </div>
        </xsl:if>

        <xsl:variable name="uservalues">
            <xsl:call-template name="user-value-rows">
                <xsl:with-param name="values" select="userdefinedvalues/userdefinedvalue"/>
            </xsl:call-template>
        </xsl:variable>
        <xsl:if test="normalize-space($uservalues) != ''">
            <h3>
                <xsl:call-template name="heading">
                    <xsl:with-param name="id" select="'ttUserDefined'"/>
                    <xsl:with-param name="fallback" select="'User Defined'"/>
                </xsl:call-template>
            </h3>
            <table class="details userdefined">
                <xsl:call-template name="user-value-rows">
                    <xsl:with-param name="values" select="userdefinedvalues/userdefinedvalue"/>
                </xsl:call-template>
            </table>
        </xsl:if>

        <xsl:if test="links/link">
            <h3>
                <xsl:call-template name="heading">
                    <xsl:with-param name="id" select="'ttImageLinkDetails'"/>
                    <xsl:with-param name="fallback" select="'Links'"/>
                </xsl:call-template>
            </h3>
            <ul class="links">
                <xsl:for-each select="links/link">
                    <li>
                        <xsl:choose>
                            <xsl:when test="starts-with(url, 'http://') or starts-with(url, 'https://')">
                                <a href="{url}"><xsl:value-of select="description"/></a>
                            </xsl:when>
                            <xsl:otherwise>
                                <a href="http://local_{url}"><xsl:value-of select="description"/></a>
                            </xsl:otherwise>
                        </xsl:choose>
                        <span class="linktype"><xsl:text> (</xsl:text><xsl:value-of select="urltype"/><xsl:text>)</xsl:text></span>
                    </li>
                </xsl:for-each>
            </ul>
        </xsl:if>
    </xsl:template>

    <!-- The cover, or a way to find one. -->
    <xsl:template name="cover">
        <xsl:choose>
            <xsl:when test="normalize-space(coverfront) != ''">
                <img class="cover" src="{coverfront}" width="180"/>
            </xsl:when>
            <xsl:otherwise>
                <a class="searchcover" href="http://searchcover.html/"><img class="cover" src="tarnel-nocover.png" width="180"/></a>
                <br/>
                <a class="searchcover" href="http://searchcover.html/">Find a cover image</a>
            </xsl:otherwise>
        </xsl:choose>
    </xsl:template>

</xsl:stylesheet>
